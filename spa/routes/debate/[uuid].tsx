import { PlaceholderScreen } from '@/screens/PlaceholderScreen';

export default function DebateRoute() {
  return <PlaceholderScreen title="screens.debate_view" />;
}
