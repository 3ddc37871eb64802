import { PlaceholderScreen } from '@/screens/PlaceholderScreen';

export default function FoldersTabRoute() {
  return <PlaceholderScreen title="screens.folders" />;
}
