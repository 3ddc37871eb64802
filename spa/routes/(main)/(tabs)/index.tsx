import { PlaceholderScreen } from '../../../screens/PlaceholderScreen';

export default function ChatsTabRoute() {
  return <PlaceholderScreen title="screens.chats" />;
}
