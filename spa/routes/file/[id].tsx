import { PlaceholderScreen } from '../../screens/PlaceholderScreen';

export default function FileRoute() {
  return <PlaceholderScreen name="File" />;
}
