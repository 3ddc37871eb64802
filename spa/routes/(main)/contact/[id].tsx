import { PlaceholderScreen } from '../../../screens/PlaceholderScreen';

export default function ContactRoute() {
  return <PlaceholderScreen title="screens.contact" />;
}
