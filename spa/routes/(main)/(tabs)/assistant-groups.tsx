import { PlaceholderScreen } from '../../../screens/PlaceholderScreen';

export default function AssistantGroupsTabRoute() {
  return <PlaceholderScreen title="screens.assistant_groups" />;
}
