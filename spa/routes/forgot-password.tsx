import { PlaceholderScreen } from '../screens/PlaceholderScreen';

export default function ForgotPasswordRoute() {
  return <PlaceholderScreen name="Forgot password" />;
}
