import { PlaceholderScreen } from '../../../screens/PlaceholderScreen';

export default function DebugLogsRoute() {
  return <PlaceholderScreen name="Debug logs" />;
}
