import { PlaceholderScreen } from '@/screens/PlaceholderScreen';

export default function CallRoute() {
  return <PlaceholderScreen title="screens.call" />;
}
