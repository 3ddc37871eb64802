import { PlaceholderScreen } from '@/screens/PlaceholderScreen';

export default function FolderRoute() {
  return <PlaceholderScreen title="screens.folder" />;
}
