import { PlaceholderScreen } from '../../../screens/PlaceholderScreen';

export default function ChatsTabRoute() {
  return <PlaceholderScreen name="Chats" />;
}
