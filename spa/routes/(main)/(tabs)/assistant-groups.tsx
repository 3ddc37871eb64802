import { PlaceholderScreen } from '../../../screens/PlaceholderScreen';

export default function AssistantGroupsTabRoute() {
  return <PlaceholderScreen name="Assistant groups" />;
}
