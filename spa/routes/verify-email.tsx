import { PlaceholderScreen } from '../screens/PlaceholderScreen';

export default function VerifyEmailRoute() {
  return <PlaceholderScreen name="Verify email" />;
}
