import { PlaceholderScreen } from '@/screens/PlaceholderScreen';

export default function SharedRoute() {
  return <PlaceholderScreen title="screens.shared_chat" />;
}
