import { PlaceholderScreen } from '../../../screens/PlaceholderScreen';

export default function AssistantFolderRoute() {
  return <PlaceholderScreen title="screens.assistant_folder" />;
}
