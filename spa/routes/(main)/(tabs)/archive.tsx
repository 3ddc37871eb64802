import { PlaceholderScreen } from '../../../screens/PlaceholderScreen';

export default function ArchiveTabRoute() {
  return <PlaceholderScreen name="Archive" />;
}
