import { PlaceholderScreen } from '../screens/PlaceholderScreen';

export default function EmailVerifiedRoute() {
  return <PlaceholderScreen name="Email verified" />;
}
