import { PlaceholderScreen } from '@/screens/PlaceholderScreen';

export default function ChatCreateRoute() {
  return <PlaceholderScreen title="screens.chat_create" />;
}
