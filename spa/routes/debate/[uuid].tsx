import { PlaceholderScreen } from '../../screens/PlaceholderScreen';

export default function DebateRoute() {
  return <PlaceholderScreen name="Debate" />;
}
