import { PlaceholderScreen } from '../../screens/PlaceholderScreen';

export default function LocalChatRoute() {
  return <PlaceholderScreen name="Local chat" />;
}
