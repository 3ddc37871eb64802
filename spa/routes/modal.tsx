import { PlaceholderScreen } from '../screens/PlaceholderScreen';

export default function ModalRoute() {
  return <PlaceholderScreen name="Modal" />;
}
