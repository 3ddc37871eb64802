import { PlaceholderScreen } from '../../screens/PlaceholderScreen';

export default function AssistantFolderCreateRoute() {
  return <PlaceholderScreen title="screens.assistant_folder_create" />;
}
