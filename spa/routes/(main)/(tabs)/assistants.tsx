import { PlaceholderScreen } from '../../../screens/PlaceholderScreen';

export default function AssistantsTabRoute() {
  return <PlaceholderScreen title="screens.assistants" />;
}
