import { PlaceholderScreen } from '@/screens/PlaceholderScreen';

export default function FolderKanbanRoute() {
  return <PlaceholderScreen title="screens.folder_kanban" />;
}
