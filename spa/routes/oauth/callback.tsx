import { PlaceholderScreen } from '../../screens/PlaceholderScreen';

export default function OAuthCallbackRoute() {
  return <PlaceholderScreen name="Signing in" />;
}
