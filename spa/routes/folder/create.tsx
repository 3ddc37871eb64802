import { PlaceholderScreen } from '../../screens/PlaceholderScreen';

export default function FolderCreateRoute() {
  return <PlaceholderScreen name="New folder" />;
}
