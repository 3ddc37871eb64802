import { PlaceholderScreen } from '../../../screens/PlaceholderScreen';

export default function ChatRoute() {
  return <PlaceholderScreen name="Chat" />;
}
