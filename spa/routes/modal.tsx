import { PlaceholderScreen } from '@/screens/PlaceholderScreen';

export default function ModalRoute() {
  return <PlaceholderScreen title="system.modal" />;
}
