import { PlaceholderScreen } from '../../../screens/PlaceholderScreen';

export default function InvitesRoute() {
  return <PlaceholderScreen name="Invites" />;
}
