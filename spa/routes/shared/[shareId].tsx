import { PlaceholderScreen } from '../../screens/PlaceholderScreen';

export default function SharedRoute() {
  return <PlaceholderScreen name="Shared conversation" />;
}
