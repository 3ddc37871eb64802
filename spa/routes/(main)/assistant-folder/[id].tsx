import { GroupScreen } from '@/screens/assistants/GroupScreen';

export default GroupScreen;
