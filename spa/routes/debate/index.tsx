import { PlaceholderScreen } from '@/screens/PlaceholderScreen';

export default function DebatesRoute() {
  return <PlaceholderScreen title="screens.debate" />;
}
