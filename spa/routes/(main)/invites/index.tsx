import { InvitesScreen } from '@/screens/contacts/InvitesScreen';

export default function InvitesRoute() {
  return <InvitesScreen />;
}
