import { PlaceholderScreen } from '@/screens/PlaceholderScreen';

export default function FileRoute() {
  return <PlaceholderScreen title="screens.file" />;
}
