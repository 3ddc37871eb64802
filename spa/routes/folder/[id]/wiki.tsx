import { PlaceholderScreen } from '@/screens/PlaceholderScreen';

export default function FolderWikiRoute() {
  return <PlaceholderScreen title="screens.folder_wiki" />;
}
