import { PlaceholderScreen } from '../../../screens/PlaceholderScreen';

export default function InvitesRoute() {
  return <PlaceholderScreen title="screens.invites" />;
}
