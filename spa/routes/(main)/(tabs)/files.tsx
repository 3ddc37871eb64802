import { PlaceholderScreen } from '@/screens/PlaceholderScreen';

export default function FilesTabRoute() {
  return <PlaceholderScreen title="screens.files" />;
}
