import { PlaceholderScreen } from '../../screens/PlaceholderScreen';

export default function AssistantCreateRoute() {
  return <PlaceholderScreen name="New assistant" />;
}
