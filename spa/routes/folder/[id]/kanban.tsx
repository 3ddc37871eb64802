import { PlaceholderScreen } from '../../../screens/PlaceholderScreen';

export default function FolderKanbanRoute() {
  return <PlaceholderScreen name="Folder board" />;
}
