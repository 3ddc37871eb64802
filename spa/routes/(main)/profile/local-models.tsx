import { LocalModelsScreen } from '@/screens/local-models/LocalModelsScreen';

export default LocalModelsScreen;
