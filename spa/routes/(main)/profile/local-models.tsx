import { PlaceholderScreen } from '../../../screens/PlaceholderScreen';

export default function LocalModelsRoute() {
  return <PlaceholderScreen title="screens.local_models" />;
}
