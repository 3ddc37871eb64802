import { PlaceholderScreen } from '../../../screens/PlaceholderScreen';

export default function ChatRoute() {
  return <PlaceholderScreen title="screens.chat" />;
}
