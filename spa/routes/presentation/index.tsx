import { PlaceholderScreen } from '@/screens/PlaceholderScreen';

export default function PresentationRoute() {
  return <PlaceholderScreen title="screens.presentation" />;
}
