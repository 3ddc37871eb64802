import { PlaceholderScreen } from '../../screens/PlaceholderScreen';

export default function AssistantFolderCreateRoute() {
  return <PlaceholderScreen name="New assistant folder" />;
}
