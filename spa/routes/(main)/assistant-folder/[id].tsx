import { PlaceholderScreen } from '../../../screens/PlaceholderScreen';

export default function AssistantFolderRoute() {
  return <PlaceholderScreen name="Assistant folder" />;
}
