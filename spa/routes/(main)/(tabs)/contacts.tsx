import { ContactsScreen } from '@/screens/contacts/ContactsScreen';

export default function ContactsTabRoute() {
  return <ContactsScreen />;
}
