import { PlaceholderScreen } from '../screens/PlaceholderScreen';

export default function ResetPasswordRoute() {
  return <PlaceholderScreen name="Reset password" />;
}
