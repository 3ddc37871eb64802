import { PlaceholderScreen } from '../../screens/PlaceholderScreen';

export default function LocalChatRoute() {
  return <PlaceholderScreen title="screens.local_chat" />;
}
