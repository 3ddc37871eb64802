import { PlaceholderScreen } from '@/screens/PlaceholderScreen';
import { NewChatScreen } from '../screens/chat-create/NewChatScreen';
import { RequireSession } from '../screens/RequireSession';

export default function ChatCreateRoute() {
  return (
    <RequireSession>
      <NewChatScreen />
    </RequireSession>
  );
}
