import { PlaceholderScreen } from '../../../screens/PlaceholderScreen';

export default function ContactsTabRoute() {
  return <PlaceholderScreen title="screens.contacts" />;
}
