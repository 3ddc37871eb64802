import { PlaceholderScreen } from '../../../screens/PlaceholderScreen';

export default function CallJoinRoute() {
  return <PlaceholderScreen name="Join call" />;
}
