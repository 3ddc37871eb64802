import { PlaceholderScreen } from '../../../screens/PlaceholderScreen';

export default function FolderWikiRoute() {
  return <PlaceholderScreen name="Folder wiki" />;
}
