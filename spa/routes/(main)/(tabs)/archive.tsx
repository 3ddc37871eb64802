import { PlaceholderScreen } from '@/screens/PlaceholderScreen';

export default function ArchiveTabRoute() {
  return <PlaceholderScreen title="screens.archive" />;
}
