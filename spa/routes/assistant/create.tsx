import { PlaceholderScreen } from '../../screens/PlaceholderScreen';

export default function AssistantCreateRoute() {
  return <PlaceholderScreen title="screens.assistant_create" />;
}
