import { PlaceholderScreen } from '@/screens/PlaceholderScreen';

export default function FolderCreateRoute() {
  return <PlaceholderScreen title="screens.folder_create" />;
}
