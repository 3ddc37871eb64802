import { PlaceholderScreen } from '../screens/PlaceholderScreen';

export default function ChatCreateRoute() {
  return <PlaceholderScreen name="New chat" />;
}
