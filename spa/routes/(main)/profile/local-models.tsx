import { PlaceholderScreen } from '../../../screens/PlaceholderScreen';

export default function LocalModelsRoute() {
  return <PlaceholderScreen name="Local models" />;
}
